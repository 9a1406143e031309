<?xml version="1.0" encoding="UTF-8"?>
<!-- Intelligent Mail container tags, one letter page each: the pallet, its
     destination and content, the container barcode as Code 128 font text
     with its readable form, the entry office, then the detail lines; each
     line a placed block container holding one one-line block. The barcode
     ("99M", the Mailer ID and the serial, 21 characters with either length
     of Mailer ID) is 277 modules of 0.08 em in set B: at 22 pt it is 6.8 in
     wide, inside the 7.5 in of the page with its quiet zones. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/im-container-tags">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:apply-templates select="im-container-tag"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="im-container-tag">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area[1]"/><xsl:with-param name="top" select="0.2"/><xsl:with-param name="size" select="28"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat(destination, '  ', zip3or5)"/><xsl:with-param name="top" select="1.2"/><xsl:with-param name="size" select="28"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="cin-description"/><xsl:with-param name="top" select="1.8"/><xsl:with-param name="size" select="20"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="container-bc-128b"/><xsl:with-param name="top" select="3"/><xsl:with-param name="size" select="22"/><xsl:with-param name="family" select="'IDAutomationC128L'"/><xsl:with-param name="align" select="'center'"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="container-bc-readable"/><xsl:with-param name="top" select="4.1"/><xsl:with-param name="size" select="12"/><xsl:with-param name="align" select="'center'"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-city-state"/><xsl:with-param name="top" select="4.8"/><xsl:with-param name="size" select="14"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="omailer-city-state"/><xsl:with-param name="top" select="5.1"/><xsl:with-param name="size" select="14"/></xsl:call-template>
      <xsl:for-each select="mailer-area[position() &gt; 1]">
        <xsl:call-template name="line"><xsl:with-param name="text" select="."/><xsl:with-param name="top" select="5.5 + position() * 0.17"/><xsl:with-param name="size" select="10"/></xsl:call-template>
      </xsl:for-each>
    </fo:flow>
  </xsl:template>

  <!-- One line in a block container of its own, `top` in inches, `size` in
       points; nothing for an empty element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="size"/>
    <xsl:param name="align" select="'left'"/>
    <xsl:param name="family" select="'Arial'"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="0in" top="{$top}in" width="7.5in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="{$family}" font-size="{$size}pt" text-align="{$align}"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
