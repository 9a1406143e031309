<?xml version="1.0" encoding="UTF-8"?>
<!-- Large-print bundle tops, one letter page for each drop of a bundle
     route set: the drop and its draw in large type, then the carrier, the
     drop location, the route and its driver; a last page totals the set.
     Each line is a placed block container holding one one-line block. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/bundletops">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="bundletop" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="bundletop">
        <xsl:apply-templates select="top"/>
        <xsl:apply-templates select="total"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="top">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="heading"/>
      <xsl:call-template name="line"><xsl:with-param name="text" select="drop"/><xsl:with-param name="top" select="1.2"/><xsl:with-param name="size" select="96"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Draw ', normalize-space(draw))"/><xsl:with-param name="top" select="3.2"/><xsl:with-param name="size" select="72"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="carrier"/><xsl:with-param name="top" select="5"/><xsl:with-param name="size" select="32"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="location"/><xsl:with-param name="top" select="5.8"/><xsl:with-param name="size" select="24"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat(normalize-space(route), '   ', normalize-space(stop))"/><xsl:with-param name="top" select="7.2"/><xsl:with-param name="size" select="32"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="driver"/><xsl:with-param name="top" select="8"/><xsl:with-param name="size" select="24"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <xsl:template match="total">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="heading"/>
      <xsl:call-template name="line"><xsl:with-param name="text" select="."/><xsl:with-param name="top" select="1.2"/><xsl:with-param name="size" select="24"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <!-- The small heading of every page: the report's title, the list and the issue. -->
  <xsl:template name="heading">
    <xsl:call-template name="line">
      <xsl:with-param name="text" select="concat(/bundletops/report/@title, '   ', normalize-space(/bundletops/list), '   Issue ', normalize-space(/bundletops/issue))"/>
      <xsl:with-param name="top" select="0"/>
      <xsl:with-param name="size" select="12"/>
    </xsl:call-template>
  </xsl:template>

  <!-- One centred line in a block container of its own, `top` in inches,
       `size` in points; nothing for an empty text. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="size"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="0in" top="{$top}in" width="7.5in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="Liberation Sans" font-size="{$size}pt" text-align="center"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
