<?xml version="1.0" encoding="UTF-8"?>
<!-- Large-print sampling bundle tops, one letter page each: the report's
     heading in small type, then the ZIP Code, the carrier route and the
     bundle in large type so the driver reads them at a glance. A routetop
     (a sampling route listed without the close's sort) shows the route and
     its deliveries. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/bundletops">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="top" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="top">
        <xsl:apply-templates select="bundletop|routetop"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="bundletop">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="heading"/>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('ZIP ', normalize-space(zip))"/><xsl:with-param name="top" select="1.5"/><xsl:with-param name="size" select="72"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Route ', normalize-space(route))"/><xsl:with-param name="top" select="3"/><xsl:with-param name="size" select="72"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Bundle ', normalize-space(bundle), ' of ', normalize-space(bundles))"/><xsl:with-param name="top" select="4.8"/><xsl:with-param name="size" select="48"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Copies ', normalize-space(copies))"/><xsl:with-param name="top" select="6"/><xsl:with-param name="size" select="48"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="container"/><xsl:with-param name="top" select="7.6"/><xsl:with-param name="size" select="24"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="section"/><xsl:with-param name="top" select="8.2"/><xsl:with-param name="size" select="24"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <xsl:template match="routetop">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="heading"/>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('ZIP ', normalize-space(zip))"/><xsl:with-param name="top" select="1.5"/><xsl:with-param name="size" select="72"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Route ', normalize-space(route))"/><xsl:with-param name="top" select="3"/><xsl:with-param name="size" select="72"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat('Deliveries ', normalize-space(deliveries))"/><xsl:with-param name="top" select="4.8"/><xsl:with-param name="size" select="48"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <!-- The report's name, list and date across the top of every page. -->
  <xsl:template name="heading">
    <xsl:variable name="report" select="/bundletops/report"/>
    <xsl:call-template name="line">
      <xsl:with-param name="text" select="concat(normalize-space($report/@name), '   ', normalize-space($report/@list), '   ', normalize-space($report/@date))"/>
      <xsl:with-param name="top" select="0"/>
      <xsl:with-param name="size" select="12"/>
    </xsl:call-template>
  </xsl:template>

  <!-- One centred line in a block container of its own, `top` in inches,
       `size` in points; nothing for an empty element. -->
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
