<?xml version="1.0" encoding="UTF-8"?>
<!-- Pallet placards, one letter page each: the pallet, its destination in
     large type, its content and the office of entry, each line a placed
     block container holding one one-line block. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/palletplacards">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="placard" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="placard">
        <xsl:apply-templates select="palletplacard"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="palletplacard">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="line"><xsl:with-param name="text" select="palletid"/><xsl:with-param name="top" select="0.5"/><xsl:with-param name="size" select="36"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="dest"/><xsl:with-param name="top" select="2.5"/><xsl:with-param name="size" select="36"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="destzip"/><xsl:with-param name="top" select="3.3"/><xsl:with-param name="size" select="36"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="content"/><xsl:with-param name="top" select="4.2"/><xsl:with-param name="size" select="28"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="poe"/><xsl:with-param name="top" select="7"/><xsl:with-param name="size" select="16"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="opoe"/><xsl:with-param name="top" select="7.4"/><xsl:with-param name="size" select="16"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <!-- One centred line in a block container of its own, `top` in inches,
       `size` in points; nothing for an empty element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="size"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="0in" top="{$top}in" width="7.5in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="Arial" font-size="{$size}pt" text-align="center"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
